#!/bin/sh
# Fails when an object of the engine's vector kernels (kernels_LEVEL.cpp.o in the library given)
# defines code outside its own namespace plate::fast::LEVEL. Those objects are compiled for a
# wider instruction set than the rest of the program: an inline function or template they kept
# out of line would be built for that set, and the linker may keep that copy for every caller,
# which then fails on a processor without the instructions. Meaningful for optimized builds.
set -eu
library=$1
# Lines read LIBRARY:MEMBER:ADDRESS TYPE NAME, with mangled names: a function of namespace
# plate::fast::LEVEL (or a local of one) begins _ZN5plate4fast, then LEVEL with its length.
found=$(nm --defined-only -A "$library" | awk '
    {
        member = $1; sub(/:[^:]*$/, "", member); sub(/^.*:/, "", member)
        if (member !~ /^kernels_[a-z0-9]+\.cpp\.o$/ || ($2 != "T" && $2 != "W" && $2 != "t")) next
        level = member; sub(/^kernels_/, "", level); sub(/\.cpp\.o$/, "", level)
        inside = "^_ZZ?NK?5plate4fast" length(level) level
        if ($3 !~ inside) print member ": " $3
    }' | c++filt)
if [ -n "$found" ]; then
    echo "vector kernel objects define code outside their namespace:"
    echo "$found"
    exit 1
fi
echo "vector kernel objects define code only in their own namespace"
