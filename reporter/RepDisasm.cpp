/*
 * Turns the bytes of one x86 instruction into a line of assembler text, for 32-bit code or, when
 * X64 is set, for 64-bit code. Disassemble resets the per-instruction state, NextOpcode picks a
 * text template by opcode, and Expand walks it, passing macros to Macro and operands to
 * OperandCode, which read further bytes through Fetch in encoding order. Macro may hand back
 * another template, so prefixes, opcode groups and x87 blocks resolve by recursion. The text grows
 * in FOut, while places for size words and the data marker are noted for Finish to fill in.
 * Running out of bytes sets FOverrun, which stops the expansion and makes Finish list the bytes
 * read so far instead.
 */
#include "reporter/RepDisasm.h"

#include <array>
#include <cstdio>

#include "platform/runtime/Invariant.h"

namespace {

// The decoder is driven by text templates: the mnemonic padded to 8 characters, then operands.
// "#" + kind + type + extra is an operand, "@" + letter + argument a macro, "%c " marks a data
// line (the rest of the template follows as a comment) and "%s" + size the place of a size word.
struct TTemplates {
  // Indexed by the opcode byte; for TwoByte that is the byte after 0F.
  std::array<std::string, 256> OneByte, TwoByte;
  std::array<std::array<std::string, 8>, 11> Groups;  // a..j, and k for 0F BA
  // Operands that depend on the reg field of ModRM, picked by @h1 to @h4 after the group's
  // mnemonic.
  std::array<std::array<std::string, 8>, 4> Tails;
  // A register form sits in row 8 + ModRM - C0, so ModRM D9 is row 33 and FF is row 71, the last.
  std::array<std::array<std::string, 72>, 8> Fpu;  // D8..DF: 8 memory rows, 64 register rows
};

// The trailing space belongs to the marker: Expand needs three characters to recognise one and
// would copy a bare "%c" into the text.
const char* const kData = "%c ";
// Ordered by the condition code in the low four bits of the opcode, so one index serves jcc,
// cmovcc and setcc: opcode 75 takes entry 5 and becomes jnz.
const char* const kConditions[16] = {"o", "no", "b", "nb", "z", "nz", "be", "nbe",
                                     "s", "ns", "p", "np", "l", "nl", "le", "nle"};
// Ordered by the register number of the encoding. The 32-bit names come from these by a leading e,
// both in RegisterName and through the @e macro.
const char* const kRegisters16[8] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
// Numbers 4 to 7 are the high bytes of ax to bx here, not the low bytes of sp to di.
const char* const kByteRegisters[8] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
const char* const kRegisters64[16] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                                      "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15"};
// With any REX prefix the low bytes of sp, bp, si and di take the places of ah to bh.
const char* const kRexByteRegisters[8] = {"al", "cl", "dl", "bl", "spl", "bpl", "sil", "dil"};

// One-byte opcodes that 64-bit code does not have.
bool InvalidIn64Bit(uint8_t opcode) {
  // 40 to 4F are absent because NextOpcode has already consumed them as REX prefixes. 62, C4 and
  // C5 introduce vector encodings in 64-bit mode, which these tables do not cover.
  static constexpr uint8_t kInvalid[] = {0x06, 0x07, 0x0E, 0x16, 0x17, 0x1E, 0x1F, 0x27, 0x2F, 0x37, 0x3F, 0x60,
                                         0x61, 0x62, 0x82, 0x9A, 0xC4, 0xC5, 0xCE, 0xD4, 0xD5, 0xD6, 0xEA};
  for (uint8_t invalid : kInvalid)
    if (invalid == opcode) return true;
  return false;
}

// Brings the mnemonic to column 8: "add" gets five spaces. One of eight or more characters still
// gets one space, so that "punpcklbw" does not run into its operand.
std::string Pad(const std::string& mnemonic) {
  return mnemonic.size() >= 8 ? mnemonic + " " : mnemonic + std::string(8 - mnemonic.size(), ' ');
}

std::string Op(const std::string& mnemonic, const std::string& operands) { return Pad(mnemonic) + operands; }

// The one-byte opcodes that are not filled by rows of a pattern, with their operand templates.
const std::pair<int, const char*> kOneByteRows[] = {
    {0x60, "pusha"},
    {0x61, "popa"},
    {0x62, "bound   #Gv , #Ma "},
    {0x63, "arpl    #Ew , #Gw "},
    {0x64, "@pf"},
    {0x65, "@pg"},
    {0x66, "@so"},
    {0x67, "@sa"},
    {0x68, "push    #Iv "},
    {0x69, "imul    #Gv , #Ev , #Iv "},
    {0x6A, "push    #Ib "},
    {0x6B, "imul    #Gv , #Ev , #Ib "},
    {0x6C, "insb"},
    {0x6D, "ins@o4"},
    {0x6E, "outsb"},
    {0x6F, "outs@o4"},
    {0x80, "@ga#Eb , #Ib "},
    {0x81, "@ga#Ev , #Iv "},
    {0x82, "@ga#Ev , #Ib "},
    {0x83, "@ga#Ev , #Hb "},
    {0x84, "test    #Eb , #Gb "},
    {0x85, "test    #Ev , #Gv "},
    {0x86, "xchg    #Eb , #Gb "},
    {0x87, "xchg    #Ev , #Gv "},
    {0x88, "mov     #Eb , #Gb "},
    {0x89, "mov     #Ev , #Gv "},
    {0x8A, "mov     #Gb , #Eb "},
    {0x8B, "mov     #Gv , #Ev "},
    {0x8C, "mov     #Ew , #Sw "},
    {0x8D, "lea     #Gv , #M  "},
    {0x8E, "mov     #Sw , #Ew "},
    {0x8F, "pop     #Ev "},
    {0x98, "c@o2@o4@e "},
    {0x99, "c@o4@o8"},
    {0x9A, "call    #Ap "},
    {0x9B, "wait"},
    {0x9C, "pushf"},
    {0x9D, "popf"},
    {0x9E, "sahf"},
    {0x9F, "lahf"},
    {0xA0, "mov     al, #Ob "},
    {0xA1, "mov     @eax, #Ov "},
    {0xA2, "mov     #Ob , al"},
    {0xA3, "mov     #Ov , @eax"},
    {0xA4, "movsb"},
    {0xA5, "movs@o4"},
    {0xA6, "cmpsb"},
    {0xA7, "cmps@o4"},
    {0xA8, "test    al, #Ib "},
    {0xA9, "test    @eax, #Iv "},
    {0xAA, "stosb"},
    {0xAB, "stos@o4"},
    {0xAC, "lodsb"},
    {0xAD, "lods@o4"},
    {0xAE, "scasb"},
    {0xAF, "scas@o4"},
    {0xC0, "@gb#Eb , #Ib "},
    {0xC1, "@gb#Ev , #Ib "},
    {0xC2, "ret     #Iw "},
    {0xC3, "ret"},
    {0xC4, "%c les     #Gv , #Mp "},
    {0xC5, "lds     #Gv , #Mp "},
    {0xC6, "mov     #Eb , #Ib "},
    {0xC7, "mov     #Ev , #Iv "},
    {0xC8, "enter   #Iw , #Ib "},
    {0xC9, "leave"},
    {0xCA, "retf    #Iw "},
    {0xCB, "retf"},
    {0xCC, "int     3"},
    {0xCD, "int     #Ib "},
    {0xCE, "into"},
    {0xCF, "iret"},
    {0xD0, "@gb#Eb , 1"},
    {0xD1, "@gb#Ev , 1"},
    {0xD2, "@gb#Eb , cl"},
    {0xD3, "@gb#Ev , cl"},
    {0xD4, "aam     #Ib "},
    {0xD5, "aad     #Ib "},
    {0xD6, kData},
    {0xD7, "xlat"},
    {0xE0, "loopne  #Jbj"},
    {0xE1, "loope   #Jbj"},
    {0xE2, "loop    #Jbj"},
    {0xE3, "jcxz    #Jbj"},
    {0xE4, "in      al, #Ib "},
    {0xE5, "in      @eax, #Ib "},
    {0xE6, "out     #Ib , al"},
    {0xE7, "out     #Ib , @eax"},
    {0xE8, "call    #Jvc"},
    {0xE9, "jmp     #Jvj"},
    {0xEA, "jmp     #Ap "},
    {0xEB, "jmp     #Jbj"},
    {0xEC, "in      al, dx"},
    {0xED, "in      @eax, dx"},
    {0xEE, "out     dx, al"},
    {0xEF, "out     dx, @eax"},
    {0xF0, "lock"},
    {0xF1, kData},
    {0xF2, "repne"},
    {0xF3, "rep"},
    {0xF4, "hlt"},
    {0xF5, "cmc"},
    {0xF6, "@gc#Eb @h1"},
    {0xF7, "@gc#Ev @h2 "},
    {0xF8, "clc"},
    {0xF9, "stc"},
    {0xFA, "cli"},
    {0xFB, "sti"},
    {0xFC, "cld"},
    {0xFD, "std"},
    {0xFE, "@gd@h3"},
    {0xFF, "@ge@h4"},
};

// Patterned rows are computed and the irregular ones come from kOneByteRows. Together they cover
// all 256 opcodes without overlap, so no template stays empty and the order of the steps does not
// matter.
void FillOneByte(std::array<std::string, 256>& t) {
  // Bits 3 to 5 of the opcodes below 40 select the operation, in the same order as the reg field
  // of group a.
  static const char* const alu[8] = {"add", "or", "adc", "sbb", "and", "sub", "xor", "cmp"};
  // Columns 6 and 7 of those eight blocks, two entries per block. Entry 3 lands on 0F and leads to
  // the two-byte map; the @p entries are segment prefixes.
  static const char* const low[16] = {"push    es", "pop     es", "push    cs", "@c2", "push    ss", "pop     ss",
                                      "push    ds", "pop     ds", "@pe",        "daa", "@pc",        "das",
                                      "@ps",        "aaa",        "@pd",        "aas"};
  for (int op = 0; op < 8; ++op) {
    const int base = op * 8;
    // add with al or eax prints its immediate signed, so 04 05 gives "add     al, +$05". sub ends
    // in @m to turn the size word back on, which has to come after #Gv because that operand turns
    // it off.
    const bool isAdd = op == 0, isSub = op == 5;
    t[base + 0] = Op(alu[op], "#Eb , #Gb ");
    t[base + 1] = Op(alu[op], isSub ? "#Ev , #Gv @m " : "#Ev , #Gv ");
    t[base + 2] = Op(alu[op], "#Gb , #Eb ");
    t[base + 3] = Op(alu[op], isSub ? "#Gv , #Ev @m " : "#Gv , #Ev ");
    t[base + 4] = Op(alu[op], isAdd ? "al, #Hb " : "al, #Ib ");
    t[base + 5] = Op(alu[op], isAdd ? "@eax, #Hv " : "@eax, #Iv ");
    t[base + 6] = low[op * 2];
    t[base + 7] = low[op * 2 + 1];
  }
  static const char* const rowOps[4] = {"inc", "dec", "push", "pop"};
  for (int r = 0; r < 8; ++r) {
    // The @e macro takes only the first letter of the name: "@eax" expands to "ea" or, after a 66
    // prefix, to "a", and the "x" follows as plain text.
    for (int k = 0; k < 4; ++k) t[0x40 + 8 * k + r] = Op(rowOps[k], std::string("@e") + kRegisters16[r]);
    // Exchanging eax with itself is the encoding of nop.
    t[0x90 + r] = r == 0 ? "nop" : Op("xchg", std::string("@eax, @e") + kRegisters16[r]);
    t[0xB0 + r] = Op("mov", std::string(kByteRegisters[r]) + ", #Ib ");
    t[0xB8 + r] = Op("mov", std::string("@e") + kRegisters16[r] + ", #Iv ");
  }
  for (const auto& [code, text] : kOneByteRows) t[code] = text;
  for (int c = 0; c < 16; ++c) t[0x70 + c] = Op(std::string("j") + kConditions[c], "#Jbj");
  // D8 to DF become @ca to @ch; Macro then picks the row in that x87 block from ModRM.
  for (int f = 0; f < 8; ++f) t[0xD8 + f] = std::string("@c") + static_cast<char>('a' + f);
}

// Starts with data in all rows, so an opcode that no later step names still yields a DB line
// instead of an empty one.
void FillTwoByte(std::array<std::string, 256>& t) {
  for (auto& row : t) row = kData;
  for (int c = 0; c < 16; ++c) {
    t[0x40 + c] = Op(std::string("cmov") + kConditions[c], "#Gv , #Ev ");
    t[0x80 + c] = Op(std::string("j") + kConditions[c], "#Jvj");
    t[0x90 + c] = Op(std::string("set") + kConditions[c], "#Eb ");
  }
  for (int r = 0; r < 8; ++r) t[0xC8 + r] = Op("bswap", std::string("@e") + kRegisters16[r]);
  static const char* const unpack[12] = {"punpcklbw", "punpcklwd", "punpckldq", "packsswb",  "pcmpgtb",   "pcmpgtw",
                                         "pcmpgtd",   "packuswb",  "punpckhbw", "punpckhwd", "punpckhdq", "packssdw"};
  // The marker in front makes these data lines with the instruction as the comment: 0F 60 C1 gives
  // "DB      $0F, $60, $C1  //punpcklbw MM0, MM1".
  for (int i = 0; i < 12; ++i) t[0x60 + i] = std::string("%c ") + Op(unpack[i], "#Pq , #Qd ");
  const std::pair<int, const char*> rows[] = {
      {0x00, "@gf"},
      {0x02, "lar     #Gv , #Ew "},
      {0x03, "lsl     #Gv , #Ew "},
      {0x06, "clts"},
      {0x08, "invd"},
      {0x09, "wbinvd"},
      {0x0B, "ud2"},
      {0x20, "mov     #Rd , #Cd "},
      {0x21, "mov     #Rd , #Dd "},
      {0x22, "mov     #Cd , #Rd "},
      {0x23, "mov     #Dd , #Rd "},
      {0x30, "wrmsr"},
      {0x31, "rdtsc"},
      {0x32, "rdmsr"},
      {0x33, "rdpmc"},
      {0x6E, "movd    #Pd , #Ed "},
      {0x6F, "movq    #Pq , #Qq "},
      {0x71, "@gg"},
      {0x72, "@gh"},
      {0x73, "@gi"},
      {0x74, "pcmpeqb #Pq , #Qq "},
      {0x75, "pcmpeqw #Pq , #Qq "},
      {0x76, "pcmpeqd #Pq , #Qq "},
      {0x77, "emms"},
      {0x7E, "movd    #Ed , #Pd "},
      {0x7F, "movq    #Qq , #Pq "},
      {0xA0, "push    fs"},
      {0xA1, "pop     fs"},
      {0xA2, "cpuid"},
      {0xA3, "bt      #Ev , #Gv "},
      {0xA4, "shld    #Ev , #Gv , #Ib "},
      {0xA5, "shld    #Ev , #Gv , cl"},
      {0xA8, "push    gs"},
      {0xA9, "pop     gs"},
      {0xAA, "rsm"},
      {0xAB, "bts     #Ev , #Gv "},
      {0xAC, "shrd    #Ev , #Gv , #Ib "},
      {0xAD, "shrd    #Ev , #Gv , cl"},
      {0xAF, "imul    #Gv , #Ev "},
      {0xB0, "cmpxchg #Eb , #Gb "},
      {0xB1, "cmpxchg #Ev , #Gv "},
      {0xB2, "lss     #Gv , #Mp "},
      {0xB3, "btr     #Ev , #Gv "},
      {0xB4, "lfs     #Gv , #Mp "},
      {0xB5, "lgs     #Gv , #Mp "},
      {0xB6, "movzx   #Gv , @m #Eb "},
      {0xB7, "movzx   #Gv , @m #Ew "},
      {0xB9, "ud2"},
      {0xBA, "@gk"},
      {0xBB, "btc     #Ev , #Gv "},
      {0xBC, "bsf     #Gv , #Ev "},
      {0xBD, "bsr     #Gv , #Ev "},
      {0xBE, "movsx   #Gv , @m #Eb "},
      {0xBF, "movsx   #Gv , @m #Ew "},
      {0xC0, "xadd    #Eb , #Gb "},
      {0xC1, "xadd    #Ev , #Gv "},
      {0xC7, "@gj"},
  };
  // Must run after the fill with kData, which these rows overwrite.
  for (const auto& [code, text] : rows) t[code] = text;
  // MMX: shifts and multiplies take a dword source, the rest a qword.
  const std::pair<int, const char*> mmxD[] = {{0xD1, "psrlw"}, {0xD2, "psrld"}, {0xD3, "psrlq"},  {0xD5, "pmullw"},
                                              {0xE1, "psraw"}, {0xE2, "psrad"}, {0xE5, "pmulhw"}, {0xF1, "psllw"},
                                              {0xF2, "pslld"}, {0xF3, "psllq"}, {0xF5, "pmaddwd"}};
  const std::pair<int, const char*> mmxQ[] = {
      {0xD8, "psubusb"}, {0xD9, "psubusw"}, {0xDB, "pand"},  {0xDC, "paddusb"}, {0xDD, "paddusw"}, {0xDF, "pandn"},
      {0xE8, "psubsb"},  {0xE9, "psubsw"},  {0xEB, "por"},   {0xEC, "paddsb"},  {0xED, "paddsw"},  {0xEF, "pxor"},
      {0xF8, "psubb"},   {0xF9, "psubw"},   {0xFA, "psubd"}, {0xFC, "paddb"},   {0xFD, "paddw"},   {0xFE, "paddd"}};
  for (const auto& [code, name] : mmxD) t[code] = Op(name, "#Pq , #Qd ");
  for (const auto& [code, name] : mmxQ) t[code] = Op(name, "#Pq , #Qq ");
}

// The letter after @g selects the group and the reg field of ModRM the entry. Groups a to e hold
// only a mnemonic, since the calling template adds the operands; the later groups are used alone
// and carry their own.
void FillGroups(TTemplates& t) {
  // Reg values without an instruction keep this marker, so they come out as data.
  for (auto& group : t.Groups) group.fill(kData);
  // A null entry is a reg value that stays data.
  static const char* const names[5][8] = {{"add", "or", "adc", "sbb", "and", "sub", "xor", "cmp"},
                                          {"rol", "ror", "rcl", "rcr", "shl", "shr", nullptr, "sar"},
                                          {"test", nullptr, "not", "neg", "mul", "imul", "div", "idiv"},
                                          {"inc", "dec", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                                          {"inc", "dec", "call", "call", "jmp", "jmp", "push", nullptr}};
  for (int g = 0; g < 5; ++g)
    for (int r = 0; r < 8; ++r)
      if (names[g][r]) t.Groups[g][r] = Pad(names[g][r]);
  static const char* const system[6] = {"sldt", "str", "lldt", "ltr", "verr", "verw"};
  for (int r = 0; r < 6; ++r) t.Groups[5][r] = Op(system[r], "#Ew ");
  // The MMX shift groups name their register in the r/m field; the reg field is the opcode.
  const char* const shifts[3][3] = {
      {"psrlw", "psraw", "psllw"}, {"psrld", "psrad", "pslld"}, {"psrlq", nullptr, "psllq"}};
  // The shifts right, arithmetic right and left sit at reg values 2, 4 and 6. For example, g = 1
  // and k = 2 fill entry 6 of group h, reached by 0F 72, with pslld.
  for (int g = 0; g < 3; ++g)
    for (int k = 0; k < 3; ++k)
      if (shifts[g][k]) t.Groups[6 + g][2 + 2 * k] = Op(shifts[g][k], "#Qq , #Ib ");
  t.Groups[9][1] = "cmpxchg8b #Mq ";
  static const char* const bits[4] = {"bt", "bts", "btr", "btc"};
  // Only reg values 4 to 7 are bit tests with an immediate; 0 to 3 stay data.
  for (int r = 0; r < 4; ++r) t.Groups[10][4 + r] = Op(bits[r], "#Ev , #Ib ");
  // An empty tail expands to nothing, which is what not, neg, div and idiv need after their single
  // operand.
  for (auto& tail : t.Tails) tail.fill("");
  // Of the F6 and F7 instructions only test has an immediate, so it cannot be part of the shared
  // template.
  t.Tails[0][0] = ", #Ib ";
  // The byte forms of mul and imul name al as the second operand.
  t.Tails[0][4] = t.Tails[0][5] = ", al";
  t.Tails[1][0] = ", #Iv ";
  t.Tails[2][0] = t.Tails[2][1] = "#Eb ";
  // Entries 3 and 5 are the far call and jump, whose memory operand is an offset with a selector.
  // With 32-bit addresses its size comes out as 6, for which SizeWord prints nothing.
  const char* const far[7] = {"#Ev ", "#Ev ", "#Ev ", "#Ep ", "#Ev ", "#Ep ", "#Ev "};
  for (int r = 0; r < 7; ++r) t.Tails[3][r] = far[r];
}

std::string St(int i) { return "st(" + std::to_string(i) + ")"; }

// Register forms of one x87 block: eight rows of one mnemonic with the operands of a form.
enum TFpuForm { fOne, fST0First, fSTiFirst };
// Requires modrm from C0 to F8, as eight rows are written from row 8 + modrm - C0 on. C8 with
// fST0First fills rows 16 to 23 with "st(0), st(0)" to "st(0), st(7)" as operands.
void FpuRange(std::array<std::string, 72>& block, int modrm, const char* mnemonic, TFpuForm form) {
  for (int i = 0; i < 8; ++i) {
    std::string operands = form == fOne ? St(i) : form == fST0First ? St(0) + ", " + St(i) : St(i) + ", " + St(0);
    block[8 + modrm - 0xC0 + i] = Op(mnemonic, operands);
  }
}

// Register forms: eight rows of one mnemonic from a ModRM value on, in block D8 + Block.
struct TFpuRange {
  // Block is the low three bits of the opcode; ModRm is the first of eight consecutive values.
  int Block, ModRm;
  const char* Mnemonic;
  TFpuForm Form;
};
// In blocks 4 and 6 the reversed subtraction and division come first, at E0 and F0, while block 0
// has the plain ones there. This is how the x87 encodes them, so the two orders must not be
// unified.
constexpr TFpuRange kFpuRanges[] = {
    {0, 0xC0, "fadd", fOne},         {0, 0xC8, "fmul", fST0First},     {0, 0xD0, "fcom", fOne},
    {0, 0xD8, "fcomp", fOne},        {0, 0xE0, "fsub", fST0First},     {0, 0xE8, "fsubr", fST0First},
    {0, 0xF0, "fdiv", fST0First},    {0, 0xF8, "fdivr", fST0First},    {1, 0xC0, "fld", fOne},
    {1, 0xC8, "fxch", fOne},         {2, 0xC0, "fcmovb", fST0First},   {2, 0xC8, "fcmove", fST0First},
    {2, 0xD0, "fcmovbe", fST0First}, {2, 0xD8, "fcmovu", fST0First},   {3, 0xC0, "fcmovnb", fST0First},
    {3, 0xC8, "fcmovne", fST0First}, {3, 0xD0, "fcmovnbe", fST0First}, {3, 0xD8, "fcmovnu", fST0First},
    {3, 0xE8, "fucomi", fST0First},  {3, 0xF0, "fcomi", fST0First},    {4, 0xC0, "fadd", fSTiFirst},
    {4, 0xC8, "fmul", fSTiFirst},    {4, 0xE0, "fsubr", fSTiFirst},    {4, 0xE8, "fsub", fSTiFirst},
    {4, 0xF0, "fdivr", fSTiFirst},   {4, 0xF8, "fdiv", fSTiFirst},     {5, 0xC0, "ffree", fOne},
    {5, 0xD0, "fst", fOne},          {5, 0xD8, "fstp", fOne},          {5, 0xE0, "fucom", fSTiFirst},
    {5, 0xE8, "fucomp", fOne},       {6, 0xC0, "faddp", fSTiFirst},    {6, 0xC8, "fmulp", fSTiFirst},
    {6, 0xE0, "fsubrp", fSTiFirst},  {6, 0xE8, "fsubp", fSTiFirst},    {6, 0xF0, "fdivrp", fSTiFirst},
    {6, 0xF8, "fdivp", fSTiFirst},   {7, 0xE8, "fucomip", fST0First},  {7, 0xF0, "fcomip", fST0First},
};

// Places one complete template per ModRM value, counting up from modrm. A null entry leaves its
// row as it was.
void FpuSingles(std::array<std::string, 72>& block, int modrm, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (name) block[8 + modrm - 0xC0] = name;
    // Advances on a null entry too, or the names after a gap would shift to the wrong ModRM
    // values.
    ++modrm;
  }
}

// Takes the rows in order of the reg field, at most eight. A null keeps the data marker that
// FillFpu put there.
void FpuMemory(std::array<std::string, 72>& block, std::initializer_list<const char*> rows) {
  int r = 0;
  for (const char* row : rows) {
    if (row) block[r] = row;
    ++r;
  }
}

// The fill with kData has to come first; the steps after it write separate rows, so their order is
// free.
void FillFpu(std::array<std::array<std::string, 72>, 8>& f) {
  for (auto& block : f) block.fill(kData);
  static const char* const arith[8] = {"fadd", "fmul", "fcom", "fcomp", "fsub", "fsubr", "fdiv", "fdivr"};
  static const char* const iarith[8] = {"fiadd", "fimul", "ficom", "ficomp", "fisub", "fisubr", "fidiv", "fidivr"};
  for (int r = 0; r < 8; ++r) {
    // The arithmetic blocks share one order of operations and differ in the memory operand: D8 a
    // dword real, DA a dword integer, DC a qword real, DE a word integer.
    f[0][r] = Op(arith[r], "#Ed ");
    f[2][r] = Op(iarith[r], "#Ed ");
    f[4][r] = Op(arith[r], "#Eq ");
    f[6][r] = Op(iarith[r], "#Ew ");
  }
  for (const TFpuRange& r : kFpuRanges) FpuRange(f[static_cast<size_t>(r.Block)], r.ModRm, r.Mnemonic, r.Form);
  // The blank type in "#E  " suppresses the size word, since the operand is a block of x87 state
  // and not a single value.
  FpuMemory(f[1], {"fld     #Ed ", nullptr, "fst     #Ed ", "fstp    #Ed ", "fldenv  #E  ", "fldcw   #Ew ",
                   "fstenv  #E  ", "fstcw   #Ew "});
  FpuSingles(f[1], 0xD0, {"fnop"});
  // Covers E0 to FF in full, 32 entries with nulls for the values that stay data.
  FpuSingles(f[1], 0xE0, {"fchs",  "fabs",    nullptr,  nullptr,   "ftst",    "fxam",   nullptr,   nullptr,
                          "fld1",  "fldl2t",  "fldl2e", "fldpi",   "fldlg2",  "fldln2", "fldz",    nullptr,
                          "f2xm1", "fyl2x",   "fptan",  "fpatan",  "fxtract", "fprem1", "fdecstp", "fincstp",
                          "fprem", "fyl2xp1", "fsqrt",  "fsincos", "frndint", "fscale", "fsin",    "fcos"});
  FpuSingles(f[2], 0xE9, {"fucompp"});
  FpuMemory(f[3], {"fild    #Ed ", nullptr, "fist    #Ed ", "fistp   #Ed ", nullptr, "fld     #Et ", nullptr,
                   "fstp    #Et "});
  FpuSingles(f[3], 0xE2, {"fclex", "finit"});
  FpuMemory(f[5], {"fld     #Eq ", nullptr, "fst     #Eq ", "fstp    #Eq ", "frstor  #E  ", nullptr, "fsave   #E  ",
                   "fstsw   #Ew "});
  FpuSingles(f[6], 0xD9, {"fcompp"});
  FpuMemory(f[7], {"fild    #Ew ", nullptr, "fist    #Ew ", "fistp   #Ew ", "fbld    #E  ", "fild    #Eq ",
                   "fbstp   #Et ", "fistp   #Eq "});
  FpuSingles(f[7], 0xE0, {"fstsw   ax"});
}

// The tables are built on the first call and only read afterwards, so all decoders share them.
// Initialisation of a local static runs once even when threads race for it.
const TTemplates& Templates() {
  static const TTemplates templates = [] {
    TTemplates t;
    FillOneByte(t.OneByte);
    FillTwoByte(t.TwoByte);
    FillGroups(t);
    FillFpu(t.Fpu);
    return t;
  }();
  return templates;
}

// The width is a minimum: HexDigits(0x1F, 4) is "001F", while a larger value takes the digits it
// needs. The buffer holds the 16 digits of a full 64-bit value and the terminator.
std::string HexDigits(uint64_t value, int minDigits) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*llX", minDigits, static_cast<unsigned long long>(value));
  return buffer;
}

}  // namespace

// Reads width bytes, at most 4, as a little-endian value and moves FSize past them: 78 56 gives
// 5678 hex.
uint32_t TDisAsm::Fetch(int width) {
  // The overrun is sticky. After one failed read a shorter one fails too, so FSize stays at the
  // end of the last complete field and Finish lists exactly those bytes.
  if (FOverrun || static_cast<size_t>(FSize) + static_cast<size_t>(width) > FAvailable) {
    FOverrun = true;
    return 0;
  }
  uint32_t value = 0;
  // The byte is widened to unsigned first; shifted by 24 as an int, a byte of 80 or more would
  // reach the sign bit.
  for (int i = 0; i < width; ++i) value |= uint32_t(FAddress[FSize + i]) << (8 * i);
  FSize += width;
  return value;
}

// Read once and kept, because groups, tails and operands ask for the same byte in varying order.
// The first request has to come before a displacement or immediate is fetched, since ModRM
// precedes them in the code.
uint8_t TDisAsm::ModRm() {
  if (!FHasModRm) {
    FModRm = static_cast<uint8_t>(Fetch(1));
    FHasModRm = true;
  }
  return FModRm;
}

// Cached like ModRM. MemoryOperand asks for it before the displacement, which follows it in the
// encoding.
uint8_t TDisAsm::Sib() {
  if (!FHasSib) {
    FSib = static_cast<uint8_t>(Fetch(1));
    FHasSib = true;
  }
  return FSib;
}

// Numbers 8 to 15 are the registers a REX prefix reaches.
std::string TDisAsm::RegisterName(int number, int32_t size) const {
  // These names take a suffix for the size: register 9 is r9, r9d, r9w or r9b.
  if (number >= 8) {
    const std::string base = kRegisters64[number & 15];
    return size == 8 ? base : base + (size == 4 ? "d" : size == 2 ? "w" : "b");
  }
  // 32-bit code has no 64-bit registers: a quadword register operand gets the 16-bit name.
  if (size == 8 && X64) return kRegisters64[number & 7];
  // FRex holds the whole prefix byte, so even a plain 40 is nonzero and changes register 4 from ah
  // to spl.
  if (size == 1) return (FRex ? kRexByteRegisters : kByteRegisters)[number & 7];
  return (size == 4 ? "e" : "") + std::string(kRegisters16[number & 7]);
}

// The next opcode's template, after any REX prefixes of 64-bit code.
std::string TDisAsm::NextOpcode() {
  // Called for the first opcode and again by Macro after a segment, operand-size or address-size
  // prefix, so a chain of prefixes ends in the template of the real opcode.
  uint8_t opcode = static_cast<uint8_t>(Fetch(1));
  // With several REX prefixes in a row the last one stays in FRex.
  while (X64 && !FOverrun && (opcode & 0xF0) == 0x40) {
    FRex = opcode;
    // REX.W selects 64-bit operands and replaces the 2 that an earlier 66 has set.
    if (opcode & 8) FOperandSize = 8;
    opcode = static_cast<uint8_t>(Fetch(1));
  }
  if (FOverrun) return "";
  if (X64) {
    if (InvalidIn64Bit(opcode)) return kData;
    // An empty form means that the table's template also serves 64-bit code. LongModeForm may have
    // read ModRM or changed FOperandSize by then, and that template builds on both.
    std::string form = LongModeForm(opcode);
    if (!form.empty()) return form;
  }
  return Templates().OneByte[opcode];
}

// Two-byte opcodes of 64-bit code that the 32-bit map keeps as data: the fast system calls, which
// every system-call wrapper holds, and the long NOP that pads code between routines; null for
// the rest.
namespace {
const char* LongModeTwoByteForm(uint8_t opcode) {
  switch (opcode) {
    case 0x05:
      return "syscall";
    case 0x07:
      return "sysret";
    case 0x34:
      return "sysenter";
    case 0x35:
      return "sysexit";
    // The operand has to be decoded for the length to come out right: 0F 1F 40 00 is four bytes,
    // the last of them a displacement.
    case 0x1F:
      return "nop     #Ev ";
    default:
      return nullptr;
  }
}
}  // namespace

// What 64-bit code spells otherwise: registers in the opcode (REX.B extends them; push and pop
// are 64-bit), 64-bit immediates of mov, movsxd, and calls and jumps through 64-bit cells.
std::string TDisAsm::LongModeForm(uint8_t opcode) {
  // The register number is the low three bits of the opcode, with REX.B as the fourth: 41 54 gives
  // 4 + 8 = 12, "push    r12".
  const int r = (opcode & 7) | ((FRex & 1) ? 8 : 0);
  // Stack operations are 64-bit without REX.W; only a 66 prefix makes them 16-bit.
  const int32_t stackSize = FOperandSize == 2 ? 2 : 8;
  if (opcode >= 0x50 && opcode <= 0x57) return Op("push", RegisterName(r, stackSize));
  if (opcode >= 0x58 && opcode <= 0x5F) return Op("pop", RegisterName(r, stackSize));
  // 90 is left out, so it falls through to the table's nop.
  if (opcode >= 0x91 && opcode <= 0x97)
    return Op("xchg", RegisterName(0, FOperandSize) + ", " + RegisterName(r, FOperandSize));
  if (opcode >= 0xB0 && opcode <= 0xB7) return Op("mov", RegisterName(r, 1) + ", #Ib ");
  if (opcode >= 0xB8 && opcode <= 0xBF) {
    if (FOperandSize != 8) return Op("mov", RegisterName(r, FOperandSize) + ", #Iv ");
    // Fetch returns at most 32 bits, so the immediate comes in two halves. Separate declarators
    // fix their order; two calls within one expression could run in either. OnImmediate is not
    // called for this form.
    const uint64_t low = Fetch(4), high = Fetch(4);
    return Op("mov", RegisterName(r, 8) + ", $" + HexDigits(low | high << 32, 16));
  }
  // The source stays a dword while the destination follows the operand size: 48 63 C1 is "movsxd
  // rax, ecx".
  if (opcode == 0x63) return "movsxd  #Gv , #Ed ";
  // Near call, near jump and push through r/m are 64-bit without REX.W. Only the size is changed
  // here; the empty result lets the table's group template print the instruction.
  if (opcode == 0xFF) {
    const int reg = (ModRm() >> 3) & 7;
    if ((reg == 2 || reg == 4 || reg == 6) && FOperandSize != 2) FOperandSize = 8;
  }
  return "";
}

// Reads a 32-bit address or displacement and prints it unsigned with at least four digits, so -8
// appears as $FFFFFFF8.
std::string TDisAsm::AddressText() {
  // Taken before Fetch moves FSize, so the hook gets the place of the four bytes themselves.
  const uint8_t* at = FAddress + FSize;
  const uint32_t value = Fetch(4);
  FReference.Displacement += value;
  std::string text = "$" + HexDigits(value, 4);
  if (OnAddressOperand) OnAddressOperand(UserData, at, value, text);
  return text;
}

// A signed value of the current size: "+$" or "-$" and at least two digits per byte.
std::string TDisAsm::Signed(int32_t size, const uint8_t*& at, int64_t& value) {
  at = FAddress + FSize;
  // Size 8 also reads only four bytes: 64-bit instructions sign-extend a 32-bit immediate or
  // displacement.
  const int width = size == 1 ? 1 : size == 2 ? 2 : 4;
  const uint32_t raw = Fetch(width);
  // The narrowing casts restore the sign: a byte F8 becomes -8 and prints as "-$08".
  value = width == 1 ? int8_t(raw) : width == 2 ? int16_t(raw) : int32_t(raw);
  // Negated in 64 bits, so that the lowest 32-bit value has a magnitude too.
  const uint64_t magnitude = value < 0 ? uint64_t(-value) : uint64_t(value);
  return std::string(value < 0 ? "-$" : "+$") + HexDigits(magnitude, 2 * width);
}

std::string TDisAsm::MemoryOperand() {
  // The operand's text is appended to FOut only after this returns, so the current length is where
  // it will begin, segment override included.
  FSizePlaces.emplace_back(FOut.size(), FCurrentSize);  // the size word goes in front
  std::string text;
  if (!FSegment.empty()) text += FSegment + ":";
  // A size other than the natural one is always spelled out: 32 bits, or 64 in 64-bit code.
  if (FCurrentSize != 4 && FCurrentSize != 0 && !(X64 && FCurrentSize == 8)) FShowSize = true;
  const uint8_t modrm = ModRm();
  const int mod = modrm >> 6, rm = modrm & 7;
  // Base and index registers: 64-bit in 64-bit code (32-bit after 67), REX.B and REX.X reach r8-r15.
  const auto regs32 = [this](int n) {
    // A 67 prefix in 64-bit code leaves FAddressSize at 4 and gives the dword names, up to r15d.
    return FAddressSize == 8 ? std::string(kRegisters64[n & 15]) : RegisterName(n, 4);
  };
  const int rexB = (FRex & 1) ? 8 : 0, rexX = (FRex & 2) ? 8 : 0;
  auto byteDisplacement = [&] {
    const int8_t d = static_cast<int8_t>(Fetch(1));
    // Sign-extended and added modulo 2^32: FC adds FFFFFFFC, which is -4, and prints as "-$04".
    FReference.Displacement += static_cast<uint32_t>(int32_t(d));
    return std::string(d < 0 ? "-$" : "+$") + HexDigits(d < 0 ? -int(d) : d, 2) + "]";
  };
  // Has to be tested before the general case, where the same bits mean an absolute address. The
  // displacement goes into the text only; FReference keeps its initial state.
  if (X64 && mod == 0 && rm == 5) {
    // Relative to the next instruction.
    const uint8_t* at;
    int64_t value;
    text += "[rip" + Signed(4, at, value) + "]";
  } else if (FAddressSize != 2) {
    if (mod == 0 && rm == 5) {
      text += "[" + AddressText();
    } else if (rm == 4) {
      // rm 4 announces a SIB byte. The test uses the three bits without REX.B, so r12 as a base
      // needs one as well, just like esp.
      const uint8_t sib = Sib();
      // For 8B 44 8D 08 the SIB byte 8D holds scale 4, index 1 and base 5, and with mod 1 the
      // operand reads [ebp+ecx*4+$08].
      const int base = (sib & 7) | rexB, index = ((sib >> 3) & 7) | rexX, scale = 1 << (sib >> 6);
      // Base 5 with mod 0 means no base register but a 32-bit address. The masked test includes
      // r13, which has the same low bits.
      if ((base & 7) == 5 && mod == 0) {
        text += "[" + AddressText();
      } else {
        text += "[" + regs32(base);
        FReference.Register2 = static_cast<uint8_t>(base);
        FReference.Scale2 = 1;
      }
      // Index 4 means no index. It is compared with REX.X included, so r12 remains usable as one.
      if (index != 4) {
        text += "+" + regs32(index);
        if (scale > 1) text += "*" + std::to_string(scale);
        FReference.Register1 = static_cast<uint8_t>(index);
        FReference.Scale1 = static_cast<uint32_t>(scale);
      }
    } else {
      text += "[" + regs32(rm | rexB);
      // A lone base goes into Register1, the slot of a SIB index; only a SIB base uses Register2.
      // A hook has to look at both.
      FReference.Register1 = static_cast<uint8_t>(rm | rexB);
      FReference.Scale1 = 1;
    }
    // mod is 0 to 2 here, as the callers handle 3, the register form, themselves.
    if (mod == 0)
      text += "]";
    else if (mod == 1)
      text += byteDisplacement();
    else
      text += "+" + AddressText() + "]";
  } else {
    // 16-bit addressing has fixed register pairs, ordered by rm. They appear in the text only;
    // FReference gets just the displacement.
    static const char* const forms16[8] = {"[bx+si", "[bx+di", "[bp+si", "[bp+di", "[si", "[di", "[bp", "[bx"};
    auto word = [&] {
      const uint32_t w = Fetch(2);
      FReference.Displacement += w;
      return "$" + HexDigits(w, 4);
    };
    // mod 0 with rm 6 is a plain 16-bit address, not [bp].
    if (mod == 0 && rm == 6)
      text += "[" + word() + "]";
    else if (mod == 0)
      text += std::string(forms16[rm]) + "]";
    else if (mod == 1)
      text += forms16[rm] + byteDisplacement();
    else
      text += std::string(forms16[rm]) + "+" + word() + "]";
  }
  // Called last, when the displacement, registers and segment are all collected.
  if (OnMemoryOperand) OnMemoryOperand(UserData, FReference, FCurrentSize, text);
  return text;
}

namespace {

// No instruction is longer; a longer run of prefixes is data.
constexpr size_t kMaxInstructionLength = 15;

// Gives for example "DB      $0F, $05  //"; the closing slashes turn whatever follows on the line
// into a comment.
std::string DataLine(const uint8_t* bytes, int32_t count) {
  std::string line = "DB      ";
  for (int32_t i = 0; i < count; ++i) line += (i ? ", $" : "$") + HexDigits(bytes[i], 2);
  return line + "  //";
}

// Sizes 0 and 1 both fall to "byte ptr ", so an operand without a size relies on FShowSize being
// off. The trailing space separates the word from the operand.
std::string SizeWord(int32_t size) {
  switch (size) {
    case 2:
      return "word ptr ";
    case 4:
      return "dword ptr ";
    case 6:
      return "";
    case 8:
      return "qword ptr ";
    case 10:
      return "tbyte ptr ";
    default:
      return "byte ptr ";
  }
}

}  // namespace

// Decodes one instruction at address and returns its length and text. X64, the hooks and UserData
// are not reset here and must be set before. With no bytes available size is 0 and text empty, so
// a loop that advances by size has to stop there.
void TDisAsm::Disassemble(const uint8_t* address, size_t available, int32_t& size, std::string& text) {
  FAddress = address;
  FAvailable = available < kMaxInstructionLength ? available : kMaxInstructionLength;
  FOverrun = false;
  FSize = 0;
  // Operands default to 32 bits in 64-bit code too; only addresses default to 64 there.
  FOperandSize = FAddressSize = 4;
  FCurrentSize = 0;
  // One flag serves the whole line and the last change wins, so it starts on and operands or @m
  // switch it as the template is walked.
  FShowSize = true;
  FSegment.clear();
  FHasModRm = FHasSib = false;
  FRex = 0;
  if (X64) FAddressSize = 8;
  FReference = TMemoryReference{};
  FOut.clear();
  FSizePlaces.clear();
  FDataPlace = std::string::npos;
  const std::string first = NextOpcode();
  // Bytes may already have run out at the opcode, in which case Finish alone produces the result.
  if (!FOverrun) Expand(first);
  text = Finish();
  size = FSize;
}

// Copies plain characters and replaces the marked ones. An operand takes four characters, so in
// "#Gv , #Ev " the space after each type is consumed and the text reads "eax, ecx".
void TDisAsm::Expand(const std::string& tmpl) {
  const size_t length = tmpl.size();
  size_t i = 0;
  while (i < length && !FOverrun) {
    const char c = tmpl[i];
    // A marker with fewer than two characters after it is copied as plain text, which also keeps
    // the reads below within the string.
    if (i + 2 >= length || (c != '#' && c != '@' && c != '%')) {
      FOut += c;
      ++i;
    } else if (c == '#') {
      FOut += OperandCode(tmpl[i + 1], tmpl[i + 2], i + 3 < length ? tmpl[i + 3] : ' ');
      i += 4;
    } else if (c == '@') {
      // The macro's result may hold further macros. Recursion ends with the bytes: each prefix
      // consumes one, and at most 15 are available.
      Expand(Macro(tmpl[i + 1], tmpl[i + 2]));
      i += 3;
    } else {
      // The place is noted but filled in later, as the instruction's length is not known yet.
      if (tmpl[i + 1] == 'c') FDataPlace = FOut.size();
      if (tmpl[i + 1] == 's') FSizePlaces.emplace_back(FOut.size(), static_cast<uint8_t>(tmpl[i + 2]));
      i += 3;
    }
  }
}

std::string TDisAsm::Macro(char letter, char arg) {
  const TTemplates& t = Templates();
  switch (letter) {
    case 'c': {
      if (arg == '2') {
        const auto second = static_cast<uint8_t>(Fetch(1));
        // Asked before the table, which would return these opcodes as data.
        if (X64)
          if (const char* form = LongModeTwoByteForm(second)) return form;
        return t.TwoByte[second];
      }
      const uint8_t modrm = ModRm();
      const auto& block = t.Fpu[static_cast<size_t>((arg - 'a') & 7)];
      // For D9 C9 the block is 1 and the row 8 + 9 = 17, which gives "fxch    st(1)".
      return modrm < 0xC0 ? block[(modrm >> 3) & 7] : block[8 + modrm - 0xC0];
    }
    case 'e':
      return FOperandSize == 8   ? std::string("r") + arg
             : FOperandSize == 4 ? std::string("e") + arg
                                 : std::string(1, arg);
    case 'g':
      return t.Groups[static_cast<size_t>(arg - 'a') % t.Groups.size()][(ModRm() >> 3) & 7];
    case 'h':
      return t.Tails[static_cast<size_t>(arg - '1') % t.Tails.size()][(ModRm() >> 3) & 7];
    case 'm':
      FShowSize = true;
      return "";
    case 'o': {
      // The digit names an operand width in 32-bit code, and a 66 prefix moves it one step down:
      // 99 is "c@o4@o8" and becomes cdq, or cwd after 66.
      const int index = arg == '2' ? 0 : arg == '4' ? 1 : 2;
      return std::string(1, (FOperandSize != 4 ? "bwd" : "wdq")[index]);
    }
    case 'p':
      // Only remembered here; the memory operand prints it. In 32-bit code 64 A1 and four zero
      // bytes give "mov     eax, dword ptr fs:[$0000]".
      FSegment = std::string(1, arg) + "s";
      return NextOpcode();
    case 's':
      if (arg == 'o') FOperandSize = 2;
      // The prefix switches to the next smaller address size of the mode: 32 bits in 64-bit code,
      // 16 bits in 32-bit code.
      if (arg == 'a') FAddressSize = X64 ? 4 : 2;
      return NextOpcode();
    default:
      TV_INVARIANT(!"the templates use no other macro letter");
      return "";
  }
}

// Type is resolved first because most kinds use FCurrentSize, for the register name, the number of
// bytes to read or the size word.
std::string TDisAsm::OperandCode(char kind, char type, char extra) {
  switch (type) {
    case 'b':
      FCurrentSize = 1;
      break;
    case 'w':
      FCurrentSize = 2;
      break;
    case 'd':
      FCurrentSize = 4;
      break;
    case 'q':
      FCurrentSize = 8;
      break;
    case 's':
      FCurrentSize = 6;
      break;
    case 't':
      FCurrentSize = 10;
      break;
    case 'v':
      FCurrentSize = FOperandSize;
      break;
    case 'a':
      // The operand of bound is a pair of limits, so it is twice as wide as the operand size.
      FCurrentSize = FOperandSize == 2 ? 4 : 8;
      break;
    case 'c':
      FCurrentSize = FOperandSize == 2 ? 1 : 2;
      break;
    case 'p':
      // A far pointer is an offset followed by a two-byte selector.
      FCurrentSize = FAddressSize + 2;
      break;
    case ' ':
      // FCurrentSize keeps its earlier value, which is 0 when this is the first operand.
      FShowSize = false;
      break;
    default:
      break;
  }
  const auto reg = [this] { return (ModRm() >> 3) & 7; };
  const auto isRegisterForm = [this] { return (ModRm() >> 6) == 3; };
  switch (kind) {
    case 'E':
    case 'M':
    case 'R':
      return isRegisterForm() ? RegisterName((ModRm() & 7) | ((FRex & 1) ? 8 : 0), FCurrentSize) : MemoryOperand();
    case 'G':
      // The register's name already tells the size. In 32-bit code 88 01 therefore gives "mov
      // [ecx], al", while in 8A 01 the memory operand comes later and turns the word on again:
      // "mov     al, byte ptr [ecx]".
      FShowSize = false;
      return RegisterName(reg() | ((FRex & 4) ? 8 : 0), FCurrentSize);
    case 'S': {
      static const char* const segments[8] = {"es", "cs", "ss", "ds", "fs", "gs", "", ""};
      return segments[reg()];
    }
    case 'C':
    case 'D':
      FShowSize = false;
      return type == 'd' ? std::string(1, kind) + std::to_string(reg()) : "???";
    case 'T':
      FShowSize = false;
      return "T" + std::to_string(reg());
    case 'P':
      FShowSize = false;
      return "MM" + std::to_string(reg());
    case 'Q':
      if (!isRegisterForm()) return MemoryOperand();
      FShowSize = false;
      return "MM" + std::to_string(ModRm() & 7);
    case 'I':
    case 'L': {
      const uint8_t* at = FAddress + FSize;
      // A 64-bit operand size still has a four-byte immediate; the eight-byte form of mov is
      // handled in LongModeForm.
      const int width = FCurrentSize == 1 ? 1 : FCurrentSize == 2 ? 2 : 4;
      std::string text = "$" + HexDigits(Fetch(width), 2 * width);
      if (OnImmediate) OnImmediate(UserData, at, width, text, false);
      return text;
    }
    case 'H': {
      const uint8_t* at;
      int64_t value;
      // Used where a signed reading is clearer: 83 C4 F8 gives "add     esp, -$08". The last
      // argument of the hook tells this case from the unsigned one.
      std::string text = Signed(FCurrentSize, at, value);
      if (OnImmediate) OnImmediate(UserData, at, FCurrentSize == 1 ? 1 : FCurrentSize == 2 ? 2 : 4, text, true);
      return text;
    }
    case 'J': {
      const uint8_t* at;
      int64_t value;
      std::string text = Signed(FCurrentSize, at, value);
      // Relative to the next instruction, whose address FSize gives once Signed has read the
      // displacement, the last field. EB FE at address A yields A + 2 - 2 = A. The target lies in
      // the memory that holds the bytes.
      const uintptr_t target = reinterpret_cast<uintptr_t>(FAddress + FSize) + static_cast<uintptr_t>(value);
      // The template's fourth character tells jumps from calls; without a j or c no hook is
      // called.
      TTargetHook hook = extra == 'j' ? OnJumpTarget : extra == 'c' ? OnCallTarget : nullptr;
      if (hook) hook(UserData, at, target, text);
      return text;
    }
    case 'O': {
      // No ModRM here: the address follows the opcode directly, and its width is the address size,
      // not the operand size.
      FSizePlaces.emplace_back(FOut.size(), FCurrentSize);
      std::string text = FSegment.empty() ? "[" : FSegment + ":[";
      if (FAddressSize == 2) return text + "$" + HexDigits(Fetch(2), 4) + "]";
      if (FAddressSize == 8) {
        // Two reads for the eight-byte address, low half first. This form and the 16-bit one
        // return without calling a hook.
        const uint64_t low = Fetch(4), high = Fetch(4);
        return text + "$" + HexDigits(low | high << 32, 16) + "]";
      }
      text += AddressText() + "]";
      if (OnMemoryOperand) OnMemoryOperand(UserData, FReference, FCurrentSize, text);
      return text;
    }
    case 'A': {
      if (type != 'p') return "???";
      std::string text = FSegment.empty() ? "" : FSegment + ":";
      // The offset comes first in the code and is two bytes wide after a 67 prefix.
      text += FAddressSize == 4 ? AddressText() : "$" + HexDigits(Fetch(2), 2);
      Fetch(2);  // the selector is read but not shown
      return text;
    }
    default:
      TV_INVARIANT(!"the templates use no other operand kind");
      return "";
  }
}

std::string TDisAsm::Finish() {
  // Partly built text is dropped, since its later fields are missing. E8 followed by only two
  // bytes gives "DB      $E8  //" and size 1, because the four-byte read failed as a whole.
  if (FOverrun) return FSize > 0 ? DataLine(FAddress, FSize) : "";
  // Goes from the last place to the first, so that an insertion does not shift the places still to
  // come.
  for (auto it = FSizePlaces.rbegin(); it != FSizePlaces.rend(); ++it)
    if (FShowSize) FOut.insert(it->first, SizeWord(it->second));
  // Inserted after the size words, which lie behind this place; the other way round it would shift
  // their positions. By now FSize covers the whole instruction, so the line lists all its bytes.
  if (FDataPlace != std::string::npos) FOut.insert(FDataPlace, DataLine(FAddress, FSize));
  return FOut;
}
