# Sourced by the checks that write nothing outside the checkout, its build folders and temporary
# folders: use_scratch_home makes a folder's home/ the home, with a runtime folder of its own for
# the user manager's tools, and drops the XDG folders, which would name places in the real home.
use_scratch_home() {  # folder
  mkdir "$1/home"
  mkdir -m 700 "$1/runtime"
  export HOME="$1/home" XDG_RUNTIME_DIR="$1/runtime"
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
}
