# Runs ARM programs through qemu-user, as the kernel runs any other program: entries of our own in
# binfmt_misc send AArch64 and 32-bit ARM executables to Debian's qemu-aarch64 and qemu-arm.
# Sourced. qemu takes the ARM loader and libraries from $QEMU_LD_PREFIX (a device root).
# Needs root; the entries are global to the machine while they exist, so every run names its own
# and removes them again (binfmt_unregister, from the caller's EXIT trap).

binfmt_dir=/proc/sys/fs/binfmt_misc
binfmt_names=()

# ELF headers as qemu's own binfmt configuration matches them: class, data, version, then the
# machine (0xb7 AArch64, 0x28 ARM); the mask lets the type be an executable or a PIE (2 or 3).
binfmt_aarch64_magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
binfmt_arm_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x28\x00'
binfmt_mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# Registers qemu for AArch64 and ARM executables under names that hold PREFIX, or fails saying why.
binfmt_register() {
  local prefix=$1 qemu
  [ "$(id -u)" -eq 0 ] || fail "running ARM programs needs binfmt_misc entries, which only root may register"
  if [ ! -e "$binfmt_dir/register" ]; then
    mount -t binfmt_misc binfmt_misc "$binfmt_dir" 2>"$work/mount.err" ||
      fail "cannot mount binfmt_misc on $binfmt_dir: $(cat "$work/mount.err")"
  fi
  [ "$(cat "$binfmt_dir/status")" = enabled ] || fail "binfmt_misc is disabled ($binfmt_dir/status)"
  for qemu in qemu-aarch64 qemu-arm; do
    command -v "$qemu" >/dev/null || fail "$qemu is missing (scripts/install-deps arm installs qemu-user)"
  done
  binfmt_add "$prefix-aarch64" "$binfmt_aarch64_magic" "$(command -v qemu-aarch64)"
  binfmt_add "$prefix-arm" "$binfmt_arm_magic" "$(command -v qemu-arm)"
}

# Adds one entry: NAME MAGIC INTERPRETER.
binfmt_add() {
  [ ! -e "$binfmt_dir/$1" ] || fail "a binfmt_misc entry named $1 exists already"
  printf ':%s:M::%s:%s:%s:\n' "$1" "$2" "$binfmt_mask" "$3" >"$binfmt_dir/register" 2>"$work/register.err" ||
    fail "cannot register $1 with binfmt_misc: $(cat "$work/register.err")"
  binfmt_names+=("$1")
}

# Removes the entries this run registered, and only those.
binfmt_unregister() {
  local name
  for name in ${binfmt_names[@]+"${binfmt_names[@]}"}; do
    if [ -e "$binfmt_dir/$name" ]; then echo -1 >"$binfmt_dir/$name"; fi
  done
  binfmt_names=()
}
