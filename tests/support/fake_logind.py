#!/usr/bin/python3
# A stand-in for logind on a private bus, for the tests: Inhibit hands out one end of a pipe
# as logind does, and ListInhibitors lists the locks whose descriptors are still open
# anywhere, as logind lists those it still holds.
#   fake_logind.py READY_FILE   (the bus is the one in DBUS_SESSION_BUS_ADDRESS)
import os
import select
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

MANAGER = "org.freedesktop.login1.Manager"


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")
        self.locks = []  # (what, who, why, mode, read end of the pipe)

    @dbus.service.method(MANAGER, in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        read_end, write_end = os.pipe()
        self.locks.append((str(what), str(who), str(why), str(mode), read_end))
        handed = dbus.types.UnixFd(write_end)  # a copy of its own, sent with the reply
        os.close(write_end)
        return handed

    @dbus.service.method(MANAGER, in_signature="", out_signature="a(ssssuu)")
    def ListInhibitors(self):
        alive = []
        for what, who, why, mode, read_end in self.locks:
            poll = select.poll()
            poll.register(read_end, select.POLLIN)
            # No writer left: the read end reports a hang-up.
            if poll.poll(0):
                continue
            alive.append((what, who, why, mode, dbus.UInt32(0), dbus.UInt32(0)))
        return dbus.Array(alive, signature="(ssssuu)")


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.freedesktop.login1", bus)
    manager = Manager(bus)
    with open(sys.argv[1], "w") as ready:
        ready.write("ready\n")
    GLib.MainLoop().run()
    del name, manager


if __name__ == "__main__":
    main()
