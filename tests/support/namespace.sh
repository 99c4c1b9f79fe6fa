#!/usr/bin/env bash
# What the private host names of the tests and of the demonstration need from this machine,
# checked before anything is installed or built:
#   - mount namespaces (unshare --mount): when the system refuses them, prints the system's
#     own reason and the usual remedy, and ends with 1;
#   - /etc/hosts and /etc/nsswitch.conf as mount points for their private copies: when one is
#     missing (minimal roots, some containers), makes it and says so. The hosts file gets the
#     localhost lines; nsswitch.conf gets only a comment, which leaves every lookup as it was
#     without the file.
# Needs root, as the private namespaces do. Used by tests/support/isolation.py and
# scripts/run.sh.
set -uo pipefail

if ! command -v unshare >/dev/null 2>&1; then
  echo "unshare is missing (Debian package util-linux): install it with apt-get install util-linux" >&2
  exit 1
fi
if ! reason=$(unshare --mount true 2>&1); then
  {
    echo "Pelmar's tests and its demonstration run Wine in a private mount namespace"
    echo "(unshare --mount) with their own /etc/hosts, so that no name query leaves this machine."
    echo "This system refuses that namespace:"
    echo "  ${reason:-unshare --mount true failed without a message}"
    case "$reason" in
      *"Invalid argument"*)
        echo "The root folder / is not a mount point (a chroot, for example), so a namespace"
        echo "cannot make its mounts private. Usual remedy: make the chroot's folder a mount"
        echo "point before entering it (mount --bind DIR DIR; chroot DIR), or run in a container"
        echo "(systemd-nspawn, docker, podman) instead of a bare chroot." ;;
      *"Operation not permitted"* | *"Permission denied"*)
        if [ "$(id -u)" != 0 ]; then
          echo "Usual remedy: run as root (sudo)."
        else
          echo "This runs as root, but the container refuses mount namespaces. Usual remedy:"
          echo "start the container with the SYS_ADMIN capability (e.g. docker run --cap-add"
          echo "SYS_ADMIN --security-opt apparmor=unconfined …, or --privileged)."
        fi ;;
      *)
        echo "Usual remedy: run as root on a system (or container) that allows mount namespaces." ;;
    esac
  } >&2
  exit 1
fi

if [ ! -e /etc/hosts ]; then
  printf '127.0.0.1 localhost\n::1 localhost\n' >/etc/hosts || exit 1
  echo "this machine had no /etc/hosts: made one with the localhost lines" >&2
fi
if [ ! -e /etc/nsswitch.conf ]; then
  printf '# Made by Pelmar as a mount point for the private host names of its tests; without\n# entries every lookup works as it did without this file.\n' \
    >/etc/nsswitch.conf || exit 1
  echo "this machine had no /etc/nsswitch.conf: made one that holds only a comment" >&2
fi
