# Sourced by the checks of the README's recipes: recipe NAME prints the block that follows the
# line "<!-- recipe: NAME -->" in README.md.
recipe() {
  local text
  text=$(awk -v marker="<!-- recipe: $1 -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' README.md)
  [ -n "$text" ] || { echo "README.md has no recipe named $1" >&2; exit 1; }
  printf '%s\n' "$text"
}
