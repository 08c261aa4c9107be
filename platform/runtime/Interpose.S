// Entries of the C++ runtime's throw and rethrow that the program provides in front of the
// runtime's own (Interpose.cpp forwards to those). They keep the thrower's registers as they
// are at the call, which C++ code can no longer see, and pass them on as one block in the
// order of TContext (Rax .. R15, then the return address).
    .text

// Saves the registers below the stack pointer and leaves the block's address in the given
// register; the stack stays aligned for the call that follows.
.macro SAVE_REGISTERS into
    subq $136, %rsp
    .cfi_adjust_cfa_offset 136
    movq %rax, 0(%rsp)
    movq %rcx, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rbx, 24(%rsp)
    leaq 144(%rsp), %rax
    movq %rax, 32(%rsp)
    movq %rbp, 40(%rsp)
    movq %rsi, 48(%rsp)
    movq %rdi, 56(%rsp)
    movq %r8, 64(%rsp)
    movq %r9, 72(%rsp)
    movq %r10, 80(%rsp)
    movq %r11, 88(%rsp)
    movq %r12, 96(%rsp)
    movq %r13, 104(%rsp)
    movq %r14, 112(%rsp)
    movq %r15, 120(%rsp)
    movq 136(%rsp), %rax
    movq %rax, 128(%rsp)
    movq %rsp, \into
.endm

    .globl __cxa_throw
    .type __cxa_throw, @function
__cxa_throw:
    .cfi_startproc
    SAVE_REGISTERS %rcx
    call TvThrowBody@PLT
    ud2
    .cfi_endproc
    .size __cxa_throw, .-__cxa_throw

    .globl __cxa_rethrow
    .type __cxa_rethrow, @function
__cxa_rethrow:
    .cfi_startproc
    SAVE_REGISTERS %rdi
    call TvRethrowBody@PLT
    ud2
    .cfi_endproc
    .size __cxa_rethrow, .-__cxa_rethrow

    .section .note.GNU-stack,"",@progbits
