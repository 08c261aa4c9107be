#!/usr/bin/env bash
# Fails, naming each file, when clang-format with the project's .clang-format would change any
# C++ file of the tree.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
git ls-files -z '*.cpp' '*.h' '*.hpp' '*.cc' | xargs -0 -P "$(nproc)" -n 50 clang-format --dry-run -Werror
