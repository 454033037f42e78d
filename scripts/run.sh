#!/usr/bin/env bash
# Builds the program and what it delivers (not the tests: scripts/test.sh
# builds everything) and starts it on its embedded database.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_TARGETS=program "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
if [ ! -x "$build/bin/Tessaro" ]; then
  echo "The main window is not built yet: there is no program to start."
  echo "The framework layers build and their tests run with scripts/test.sh."
  exit 1
fi
exec "$build/bin/Tessaro" "$@"
