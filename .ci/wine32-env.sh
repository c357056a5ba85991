# shellcheck shell=bash
# Sourced wherever a 32-bit Windows program is started (scripts/setup.sh's probe, the wine32 checks): sets
# $wine to the 32-bit wine loader and exports what every start of it needs.
wine=/usr/lib/wine/wine

# These machines run 32-bit programs through qemu-i386 (registered by scripts/setup.sh). Unless told to
# reserve the whole 32-bit address space at start, qemu-i386 on newer kernels (6.18 seen) leaves no room at
# the fixed address where wine maps its shared user data, and every start ends at once with "failed to map
# the shared user data: c0000018". Reserving it all is what later qemu releases do for 32-bit guests by
# default, and the older kernels run the same way with it. The setting reaches every process wine starts.
export QEMU_RESERVED_VA=0xffff0000

# wine's own errors stay on (a start that fails says why); its "fixme" notes are noise.
export WINEDEBUG=fixme-all
unset WINEARCH
