"""A single-node Slurm cluster of the test's own, on this machine: a MUNGE daemon on a private
socket and key, slurmctld and slurmd on free ports, every file in one directory, no cgroups
(process tracking by the process list, no task plugin, no accounting). The clients reach it
through SLURM_CONF, which `env()` gives; `stop()` ends the daemons."""

import getpass
import os
import signal
import socket
import subprocess
import time

CONF = """ClusterName=tesmo1test
SlurmctldHost={host}(127.0.0.1)
SlurmUser={user}
SlurmdUser={user}
SlurmctldPort={ctld_port}
SlurmdPort={d_port}
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket={dir}/munge.socket
StateSaveLocation={dir}/state
SlurmdSpoolDir={dir}/spool
SlurmctldPidFile={dir}/slurmctld.pid
SlurmdPidFile={dir}/slurmd.pid
SlurmctldLogFile={dir}/slurmctld.log
SlurmdLogFile={dir}/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SwitchType=switch/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
NodeName={host} NodeAddr=127.0.0.1 CPUs={cpus} RealMemory=4000 State=UNKNOWN
PartitionName=scan Nodes=ALL Default=YES MaxTime=INFINITE State=UP
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Cluster:
    def __init__(self, directory, cpus=2):
        self.dir = directory
        os.makedirs(os.path.join(directory, "state"))
        os.makedirs(os.path.join(directory, "spool"))
        os.chmod(directory, 0o755)  # munged wants its socket's directory searchable by all
        self.conf = os.path.join(directory, "slurm.conf")
        with open(self.conf, "w") as f:
            f.write(CONF.format(host=socket.gethostname().split(".")[0], user=getpass.getuser(),
                                ctld_port=free_port(), d_port=free_port(), dir=directory,
                                cpus=cpus))
        self.pids = []

    def env(self):
        return dict(os.environ, SLURM_CONF=self.conf)

    def start(self):
        d = self.dir
        key = os.path.join(d, "munge.key")
        subprocess.run(["mungekey", "--create", "--keyfile", key], check=True)
        os.chmod(key, 0o600)
        subprocess.run(["munged", "--force", f"--socket={d}/munge.socket", f"--key-file={key}",
                        f"--pid-file={d}/munged.pid", f"--log-file={d}/munged.log",
                        f"--seed-file={d}/munged.seed"], check=True)
        self.pids.append(self._pid("munged.pid"))
        subprocess.run(["slurmctld", "-f", self.conf], check=True, env=self.env())
        self.pids.append(self._pid("slurmctld.pid"))
        subprocess.run(["slurmd", "-f", self.conf], check=True, env=self.env())
        self.pids.append(self._pid("slurmd.pid"))
        for _ in range(100):  # the node comes up idle within a few seconds
            out = subprocess.run(["sinfo", "-h", "-o", "%t"], capture_output=True, text=True,
                                 env=self.env()).stdout.strip()
            if out == "idle":
                return
            time.sleep(0.2)
        raise RuntimeError(f"the test cluster's node is {out!r}, not idle; see {d}/*.log")

    def _pid(self, name):
        path = os.path.join(self.dir, name)
        for _ in range(100):
            try:
                with open(path) as f:
                    return int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                time.sleep(0.05)
        raise RuntimeError(f"{path} was not written")

    def stop(self):
        for pid in reversed(self.pids):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for pid in self.pids:
            for _ in range(100):
                try:
                    os.kill(pid, 0)
                except ProcessLookupError:
                    break
                time.sleep(0.05)
        self.pids = []
