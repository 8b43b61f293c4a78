#!/bin/sh
# Builds the relay as the run command installs it and as the test suite tests it: one Release
# tree, warnings as errors, the tests switched on, in build-release/ of the repository.
# scripts/run-relay.sh and scripts/test.sh both build through this script, so the tree that is
# tested is the tree that runs.
#   scripts/build-relay.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
exec "$top/scripts/build.sh" "$top/build-release" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=ON
