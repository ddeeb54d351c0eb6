"""File names shown as text.

A name whose bytes are not UTF-8 (a Latin-1 name from a Windows share) reaches Python as a
``str`` with a lone surrogate U+DC80 to U+DCFF for each such byte (``os.fsdecode``), and the
record's JSON holds the same surrogates. Shown to a person, such a byte reads ``\\xE9``, as
cavmap-check shows it; ``os.fsencode`` of the name still opens the file.
"""

import codecs
import re

_BYTE_STAND_IN = re.compile("[\udc80-\udcff]")
ERRORS = "cavmap-shown-bytes"  # the error handler that shows such bytes on a stream


def shown_as_text(name):
    """The name with each byte that is not UTF-8 written as ``\\x`` and two upper-case hex
    digits: ``caf\\xE9.txt``."""
    return _BYTE_STAND_IN.sub(lambda byte: f"\\x{ord(byte[0]) - 0xDC00:02X}", str(name))


def _shown_bytes(fault):
    stand_ins = fault.object[fault.start:fault.end]
    if not isinstance(fault, UnicodeEncodeError) or _BYTE_STAND_IN.sub("", stand_ins):
        raise fault
    return shown_as_text(stand_ins), fault.end


codecs.register_error(ERRORS, _shown_bytes)


def show_names_as_text(*streams):
    """Make each text stream (standard output, standard error) show such bytes as ``\\xE9``
    in whatever it prints; a stream that cannot be reconfigured is left as it is."""
    for stream in streams:
        reconfigure = getattr(stream, "reconfigure", None)
        if reconfigure is not None:
            reconfigure(errors=ERRORS)
