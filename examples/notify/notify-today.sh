#!/bin/sh
# Run in ~/ostrel after every run of Ostrel: when Ostrel has just written notify.txt, shows its
# lines once a day as a desktop notification, then moves the file aside to notify.shown.
# A period entry whose first and last day are the date of a countdown writes notify.txt on
# that day only, for instance in periods.ctl:
#   "Retirement: today is the day" "..",1,1/6/2061,1/6/2061,notify.txt
set -eu
# The user manager's PATH lacks ~/.local/bin, where a home install puts ostrel-text.
PATH="$HOME/.local/bin:$PATH"
[ -f notify.txt ] || exit 0
if [ "$(date -r notify.shown +%F 2>/dev/null)" != "$(date +%F)" ]; then
  notify-send --app-name=Ostrel Ostrel "$(ostrel-text notify.txt)"
fi
mv notify.txt notify.shown
