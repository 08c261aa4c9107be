#!/bin/bash
# The committed skins are exactly what tools/skinart draws: regenerating into a temporary folder
# gives the same bytes, file for file.
set -euo pipefail
source_dir="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 "$source_dir/tools/skinart/make_skins.py" "$out" >/dev/null
diff -r "$out" "$source_dir/resources/skins"
echo "1 passed, 0 failed"
