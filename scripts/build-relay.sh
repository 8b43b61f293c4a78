#!/bin/sh
# Builds the relay as the run command installs it and as the test suite tests it: one Release
# tree, warnings as errors, the tests switched on, in build-release/ of the repository.
# scripts/run-relay.sh and scripts/test.sh both build through this script, so the tree that is
# tested is the tree that runs.
#   scripts/build-relay.sh          the relay's own programs and libraries (the target "relay":
#                                   everything the install step copies), for run-relay.sh
#   scripts/build-relay.sh --all    the same and the tests, for test.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
case ${1:-} in
"") target=relay ;;
--all) target=all ;;
*) echo "usage: $0 [--all]" >&2; exit 2 ;;
esac
exec "$top/scripts/build.sh" --target "$target" "$top/build-release" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=ON
