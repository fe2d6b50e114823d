# Sourced, in the top folder of the sources, by the scripts that package and check what ships:
# the version and the installed programs, read from CMakeLists.txt, their one source.
#   version   the project's version, as in project(ostrel VERSION ...)
#   programs  the programs of set(OSTREL_PROGRAMS ...), each with docs/NAME.1.in
#   built     those of them that are built from src/ (the others are scripts/NAME)
version=$(sed -n 's/^project(ostrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
read -r -a programs <<<"$(sed -n 's/^set(OSTREL_PROGRAMS \(.*\))$/\1/p' CMakeLists.txt)"
if [ -z "$version" ] || [ ${#programs[@]} -eq 0 ]; then
  echo "CMakeLists.txt lacks project(ostrel VERSION ...) or set(OSTREL_PROGRAMS ...)" >&2
  exit 1
fi
built=()
for program in "${programs[@]}"; do
  [ -f "scripts/$program" ] || built+=("$program")
done
