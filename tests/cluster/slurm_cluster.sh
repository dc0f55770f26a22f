# A one-node SLURM cluster of our own, for the cluster check and the cluster
# benchmark: munged, slurmctld and slurmd from Debian's packages, each run
# from a configuration in one folder (nothing under /etc is read or
# written), on the loopback address and on free ports. Sourced, not run.
#
#   slurm_cluster_missing          prints why a cluster cannot start here
#                                  (not root, programs missing), or nothing
#   slurm_cluster_start DIR [CPUS] writes the configuration into DIR, starts
#                                  the daemons, waits until the node is idle
#                                  and exports SLURM_CONF
#   slurm_cluster_stop DIR         cancels the jobs left, stops every daemon it
#                                  started, by the pid it recorded, and waits
#                                  for each to end
#
# DIR/log holds the daemons' logs (slurmctld.log, slurmd.log, munged.log).
# The node is "localhost" at 127.0.0.1 with CPUS processors (default 4): the
# cluster shares the machine, so it takes a few of its cores, not all.

slurm_cluster_missing() {
  local p
  if [ "$(id -u)" != 0 ]; then
    echo "not root: slurmd must run as root to start jobs as their user"
    return
  fi
  for p in munged slurmctld slurmd sbatch squeue sinfo scontrol python3; do
    if ! command -v "$p" >/dev/null 2>&1 && [ ! -x "/usr/sbin/$p" ]; then
      echo "$p is not installed (Debian: munge, slurmctld, slurmd, slurm-client)"
      return
    fi
  done
}

# Free TCP ports on the loopback address, N of them, one a line.
_slurm_free_ports() {
  python3 - "$1" <<'PY'
import socket, sys
socks = []
for _ in range(int(sys.argv[1])):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    socks.append(s)
for s in socks:
    print(s.getsockname()[1])
PY
}

_slurm_sbin() { command -v "$1" 2>/dev/null || echo "/usr/sbin/$1"; }

slurm_cluster_start() {
  local dir=$1 cpus=${2:-4} ports i state
  mkdir -p "$dir"/log "$dir"/munge "$dir"/state "$dir"/spool/localhost
  dir=$(cd "$dir" && pwd)
  # munged refuses a socket folder that other users cannot enter (its
  # clients run as any user), and a key that others can read.
  chmod 755 "$dir" "$dir"/munge
  chmod 700 "$dir"/log "$dir"/state "$dir"/spool
  : >"$dir/pids"
  dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
  chmod 400 "$dir/munge/munge.key"
  "$(_slurm_sbin munged)" --socket="$dir/munge/munge.socket" \
    --key-file="$dir/munge/munge.key" --pid-file="$dir/munge/munged.pid" \
    --seed-file="$dir/munge/munged.seed" --log-file="$dir/log/munged.log" || {
      echo "slurm_cluster: munged did not start; its log:" >&2
      cat "$dir/log/munged.log" >&2
      return 1
    }
  cat "$dir/munge/munged.pid" >>"$dir/pids"

  mapfile -t ports < <(_slurm_free_ports 2)
  cat >"$dir/slurm.conf" <<CONF
# One node on the loopback address; written by slurm_cluster.sh.
ClusterName=seamloss
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=${ports[0]}
SlurmdPort=${ports[1]}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool/%n
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
# No systemd and no cgroups in a container: plain process tracking.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
MailProg=/bin/true
SwitchType=switch/none
# One job per core, so that jobs run side by side.
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
# Schedule every submission at once, not in waves every few seconds.
SchedulerParameters=batch_sched_delay=0
ReturnToService=2
SlurmdParameters=config_overrides
SlurmctldTimeout=30
SlurmdTimeout=30
InactiveLimit=0
MinJobAge=300
KillWait=5
Waittime=0
# Memory to match jobs that ask for it (without it the node has 1 MB).
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$(( cpus * 1000 )) State=UNKNOWN
PartitionName=debug Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$dir/slurm.conf
  "$(_slurm_sbin slurmctld)" -f "$dir/slurm.conf" -i || {
    echo "slurm_cluster: slurmctld did not start" >&2; return 1; }
  for i in $(seq 50); do [ -s "$dir/slurmctld.pid" ] && break; sleep 0.1; done
  cat "$dir/slurmctld.pid" >>"$dir/pids"
  "$(_slurm_sbin slurmd)" -f "$dir/slurm.conf" -N localhost || {
    echo "slurm_cluster: slurmd did not start" >&2; return 1; }
  for i in $(seq 50); do [ -s "$dir/slurmd.pid" ] && break; sleep 0.1; done
  cat "$dir/slurmd.pid" >>"$dir/pids"
  # Wait until the node takes jobs.
  for i in $(seq 300); do
    state=$(sinfo -h -N -n localhost -o %t 2>/dev/null || true)
    [ "$state" = idle ] && return 0
    sleep 0.1
  done
  echo "slurm_cluster: the node is not idle after 30 s (state: ${state:-none})" >&2
  return 1
}

slurm_cluster_stop() {
  local dir=$1 pid i pids
  [ -f "$dir/pids" ] || return 0
  mapfile -t pids <"$dir/pids"
  # Jobs still queued or running (a check that failed half-way) first, so
  # that no job's R is left behind.
  if [ ${#pids[@]} -ge 3 ]; then
    SLURM_CONF=$dir/slurm.conf timeout 10 scancel --partition=debug 2>/dev/null || true
  fi
  # slurmd and slurmctld together, then munged, which they talk to until
  # they are gone. Each gets 10 s to end before it is killed.
  _slurm_end "${pids[@]:1}"
  _slurm_end "${pids[0]}"
  rm -f "$dir/pids"
}

_slurm_end() {
  local pid i alive
  [ $# -gt 0 ] || return 0
  kill "$@" 2>/dev/null || true
  for i in $(seq 100); do
    alive=
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ -z "$alive" ] && return 0
    sleep 0.1
  done
  kill -9 "$@" 2>/dev/null || true
}
