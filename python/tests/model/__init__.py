"""The independent model of the conversion and of the check, in Python on numpy and scipy.

It reads the three table formats with readers of its own, recomputes the map the conversion
should write in double precision, and builds the check's report by its own arithmetic. The
product's check is the C++ cavmap-check; the tests hold both against each other.
"""
