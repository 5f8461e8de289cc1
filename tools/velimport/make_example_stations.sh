#!/bin/sh
# Rebuilds the example station directory: removes its station files and imports the
# stations named in example_stations.txt (one exact database name a line), in that order.
# usage: make_example_stations.sh VELIMPORT [DIRECTORY] [DATABASE]
set -eu
velimport=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
directory=${2:-$here/../../stations}
cd "$directory"
rm -f STALIST.T\&C ./*.TID ./*.CUR
while IFS= read -r station; do
  [ -n "$station" ] || continue
  if [ $# -ge 3 ]; then
    "$velimport" --db "$3" "$station"
  else
    "$velimport" "$station"
  fi
done < "$here/example_stations.txt"
