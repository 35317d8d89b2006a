"""The virtual kit, mirelo-kitsim, as a second process for the end-to-end runs."""
import os
import subprocess

from drive import Program, wait_for


class VirtualKit:
    """A kit plugged in: its link appears as it starts and goes when it stops. Several kits at
    once each need a `name` of their own; start() plugs a stopped one in again. `link` puts
    the kit's device somewhere else than beside its files."""

    def __init__(self, eeprom_bytes=None, options=(), name="kit", link=None):
        work = os.environ["E2E_WORK"]
        self.eeprom = os.path.join(work, name + "-eeprom.bin")
        self.received = os.path.join(work, name + "-received.bin")
        self.link = link or os.path.join(work, name + "-device")
        if eeprom_bytes is not None:
            with open(self.eeprom, "wb") as f:
                f.write(eeprom_bytes)
        self.start(options)

    def start(self, options=()):
        self.options_given = list(options)
        self.process = subprocess.Popen(
            [os.environ["KITSIM"], "--link", self.link, "--eeprom", self.eeprom,
             "--received", self.received, "--baud", "0", "--write-ms", "0"] + list(options),
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.device = self.process.stdout.readline().decode().strip()
        wait_for("the kit's device link", lambda: os.path.islink(self.link))

    def bytes(self):
        with open(self.eeprom, "rb") as f:
            return f.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


def start_on_com1(kit, selected=None):
    """The program started with `kit` behind COM1 and its port dialog left by OK (once it has
    shown the port `selected` chosen, when one is given): (program, its main window). A start
    that fails on the way leaves no program running to meet the next one."""
    env = os.environ.copy()
    env["MIRELO_COM1"] = kit.link
    program = Program(env=env)
    try:
        main = program.main_window()
        program.leave_port_dialog("OK", selected)
    except BaseException:
        program.kill()
        raise
    return program, main
