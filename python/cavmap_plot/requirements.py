"""What each command needs from the Python it runs on, told in one line when it is missing.

This module imports nothing beyond the standard library, so that it can run before numpy,
or matplotlib is known to be there.
"""

import importlib.util
import sys

PICTURE = ("numpy", "matplotlib")  # cavmap-plot, and python -m cavmap_plot
EXIT_MISSING = 1


def missing_modules(names):
    """The names among ``names`` that this Python cannot import, in their order."""
    absent = []
    for name in names:
        try:
            found = importlib.util.find_spec(name) is not None
        except (ImportError, ValueError):
            found = False
        if not found:
            absent.append(name)
    return absent


def missing_message(program, names, install_hint):
    """The one line that names what to install, or None when nothing is missing.

    Parameters
    ----------
    program : str
        The command's name, which starts the line.
    names : sequence of str
        The modules the command needs.
    install_hint : callable
        Called with ``names``; returns how to install them, e.g.
        ``python -m pip install numpy scipy``.
    """
    absent = missing_modules(names)
    if not absent:
        return None
    return (f"{program}: {sys.executable} cannot import {' and '.join(absent)}: install "
            f"{' and '.join(names)} for this Python ({install_hint(names)})")


def pip_hint(names):
    """How to install the modules with this Python's own pip, on any system."""
    return "python -m pip install " + " ".join(names)


def debian_hint(names):
    """How to install the modules for Debian's /usr/bin/python3."""
    return ("for Debian's /usr/bin/python3: apt-get install "
            + " ".join("python3-" + name for name in names))


def exit_if_missing(program, names, install_hint=pip_hint):
    """End the process with one line on stderr and status 1 when a module is missing."""
    message = missing_message(program, names, install_hint)
    if message:
        print(message, file=sys.stderr)
        sys.exit(EXIT_MISSING)
