# Sourced, with $top set, by the scripts that run the Windows build: the command that runs a
# Windows program, with the environment that cmake/x86_64-w64-mingw32.cmake gives the tests. A
# wine prefix of its own in the build folder, no debug chatter, no offer to install Mono or Gecko,
# and no menu builder: it writes menus into the home after the program has ended, so it would
# race the removal of a scratch home.
wine=(env WINEDEBUG=-all WINEPREFIX="$top/build/windows/wine-prefix"
  WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe= wine)

# Waits until the last wine process of that prefix has ended, so that none is left to write
# where a scratch folder is being removed.
wait_for_wine() {
  env WINEPREFIX="$top/build/windows/wine-prefix" wineserver -w 2>/dev/null || true
}
