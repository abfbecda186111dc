#!/bin/sh
# Runs a Windows test program under Wine in the prefix given first (the
# build's own), quiet and without the host's printers. No desktop either: the
# spooler's DLL loads user32, which starts explorer.exe for a desktop in every
# process; without a display it cannot start, and under load waiting for it
# held tests for half a minute, and a user32 whose start failed can end a
# test before main, without a word. Refused at once, the desktop is simply
# absent.
WINEPREFIX=$1
shift
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;explorer.exe=d' CUPS_SERVER=/nonexistent
exec wine "$@"
