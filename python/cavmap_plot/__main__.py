"""python -m cavmap_plot: the cavmap-plot command without its launcher, on any system.

Run it from the folder that holds cavmap_plot (or with that folder on PYTHONPATH).
"""

import importlib.util
import sys

_absent = [name for name in ("numpy", "matplotlib") if importlib.util.find_spec(name) is None]
if _absent:
    sys.exit(
        f"cavmap-plot: {sys.executable} cannot import {' and '.join(_absent)}: install them "
        "for this Python (python -m pip install numpy matplotlib)"
    )

from .cli import main  # noqa: E402

sys.exit(main())
