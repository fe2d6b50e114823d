# Sourced, in the top folder of the sources, by the scripts that package and check what ships:
# the version and the installed programs, read from CMakeLists.txt, their one source.
#   version   the project's version, as in project(ostrel VERSION ...)
#   programs  the programs of set(OSTREL_PROGRAMS ...), each with docs/NAME.1.in
#   built     those of them that are built from src/ (the others are scripts/NAME)
# and, for the Debian packages, is_git_checkout, debian_version and debian_package.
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

# Functions, as they need git or dpkg-dev, which not every script that sources this has.
is_git_checkout() {  # folder: whether it is the top folder of a git checkout
  [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$1" ]
}
debian_version() {  # the version of the latest entry of debian/changelog, V-R
  dpkg-parsechangelog -l debian/changelog -S Version
}
debian_package() {  # Debian version: the .deb of it that scripts/package deb puts in out/ here
  echo "out/ostrel_${1}_$(dpkg --print-architecture).deb"
}
