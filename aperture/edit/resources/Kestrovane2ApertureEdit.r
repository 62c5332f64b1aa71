# The edit plug-in is no plug-in of the emulated host: it carries no PiPL of its own.
