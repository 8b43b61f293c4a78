#!/bin/sh
# Makes install/files/"New Message.wav", the new-mail sound that Quorvex installs as its default:
# two short chime notes (A5, then E6), 22.05 kHz, 16-bit, mono, about half a second. The sound is
# made here from sine waves; the file is kept in the repository, so sox is needed only to make it
# again.
#   scripts/make-new-mail-sound.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/install/files/New Message.wav"
sox -D -n -r 22050 -c 1 -b 16 "$out" \
    synth 0.16 sine 880 fade q 0.005 0.16 0.08 : \
    synth 0.34 sine 1318.51 fade q 0.005 0.34 0.3 \
    vol 0.5
echo "$out"
