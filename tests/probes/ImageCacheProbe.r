# An image-cache probe: a module with test functions only, no plug-in entry.
resource PiPL 16000
  kind 8BFM
  name "Image Cache Probe"
