#!/bin/sh
# Speaks the cassette's recorded message (message.json) with the game's
# Persian voice tool and keeps only the message, message.ogg, beside this file.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$here/../../../tools/voicegen/voicegen.py" "$here/message.json" "$tmp"
cp "$tmp/message.ogg" "$here/message.ogg"
