#!/bin/bash
# Committed pictures are exactly what their drawing tool makes: the tool run into a temporary
# folder gives the same bytes, file for file, as the committed folder holds. With "whole" the
# folder holds nothing else either; without, it may hold other files besides.
# Usage: art_regenerates.sh TOOL.py COMMITTED_FOLDER [whole]
set -euo pipefail
tool="$1"
committed="$2"
whole="${3:-}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 "$tool" "$out" >/dev/null
made=0
while IFS= read -r -d '' file; do
  cmp "$file" "$committed/${file#"$out"/}"
  made=$((made + 1))
done < <(find "$out" -type f -print0)
[ "$whole" = whole ] && diff -r "$out" "$committed"
[ "$made" -gt 0 ] || { echo "the tool made nothing"; exit 1; }
echo "$made files the same"
