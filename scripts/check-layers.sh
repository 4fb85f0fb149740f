#!/usr/bin/env bash
# The layer check, run by CTest with the other tests (test "layers.check"):
#   usage: check-layers.sh <source folder> <build folder>/layers/headless-links.txt
# Fails, naming each offence, when
#  - a core folder (every top-level folder but the ones below) includes a header of ui/ or
#    app/ or of a GUI module of the framework; core tests link only the core, so this holds
#    for their tests/ folders too;
#  - foundation/ includes anything of the project outside foundation/, or model/ includes
#    project/, pages/, devices/, discovery/, proxies/, services/ or net/ (the model reaches
#    them through interfaces it declares);
#  - a headless target (console_core, the headless test suites and their support) links
#    console_ui, juce_gui or a framework module other than the headless ones.
set -euo pipefail

source_dir=$1
links=$2

# Top-level folders that are not part of console_core.
not_core=(app ui bench fuzz tests tools cmake resources scripts)

failures=0
fail() {
  echo "layer check: $*"
  failures=$((failures + 1))
}

is_core() {
  local name=$1
  [[ $name == build* || $name == .* ]] && return 1
  for other in "${not_core[@]}"; do
    [[ $name == "$other" ]] && return 1
  done
  return 0
}

# Prints "file:line:include" for every #include of the files under a folder.
includes_of() {
  grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$@" || true
}

cd "$source_dir"
core_folders=()
for dir in */; do
  dir=${dir%/}
  is_core "$dir" && core_folders+=("$dir")
done

gui_modules='juce_(gui_basics|gui_extra|opengl|audio_utils|video)'
while IFS= read -r hit; do
  [[ -z $hit ]] && continue
  fail "core code includes the user interface: $hit"
done < <(includes_of "${core_folders[@]}" | grep -E "[\"<](ui|app)/|<${gui_modules}/" || true)

if [[ -d foundation ]]; then
  while IFS= read -r hit; do
    [[ -z $hit ]] && continue
    fail "foundation/ includes a folder above it: $hit"
  done < <(includes_of foundation --exclude-dir=tests | grep -E '#[[:space:]]*include[[:space:]]*"' \
             | grep -vE '#[[:space:]]*include[[:space:]]*"foundation/' || true)
fi

if [[ -d model ]]; then
  while IFS= read -r hit; do
    [[ -z $hit ]] && continue
    fail "model/ includes a container or a device, proxy, network or service folder (declare an interface in model/): $hit"
  done < <(includes_of model --exclude-dir=tests | grep -E '"(project|pages|devices|discovery|proxies|services|net)/' || true)
fi

if [[ ! -s $links ]]; then
  fail "no list of headless links at $links (configure the build first)"
else
  mapfile -t allowed < <(awk '$1 == "allowed-juce-module" { print $2 }' "$links")
  while read -r target kind linked; do
    [[ $target == allowed-juce-module ]] && continue
    case $kind in
      target)
        if [[ $linked == console_ui || $linked == juce_gui ]]; then
          fail "headless target $target links $linked"
        fi
        ;;
      juce-module)
        ok=0
        for module in "${allowed[@]}"; do
          [[ $linked == "$module" ]] && ok=1
        done
        [[ $ok == 1 ]] || fail "headless target $target links the framework module $linked"
        ;;
    esac
  done < "$links"
fi

if [[ $failures -gt 0 ]]; then
  echo "layer check: $failures offence(s)"
  exit 1
fi
echo "layer check: ${#core_folders[@]} core folders and the headless targets keep to their layers"
