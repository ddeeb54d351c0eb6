"""python -m cavmap_plot: the cavmap-plot command without its launcher, on any system.

Run it from the folder that holds cavmap_plot (or with that folder on PYTHONPATH).
"""

from .requirements import PICTURE, exit_if_missing

# Before anything that imports numpy: a missing module is one line, not a traceback.
exit_if_missing("cavmap-plot", PICTURE)

import sys  # noqa: E402

from .cli import main  # noqa: E402

sys.exit(main())
