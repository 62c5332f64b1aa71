# A filter that reports progress part way and then succeeds or fails, for the tests of the host's
# progress panel.
resource PiPL 16000
  kind 8BFM
  name "Progress Probe"
  entry FilterPluginMain
