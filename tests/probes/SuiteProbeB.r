# A filter probe that exercises the host's suites and its registry.
resource PiPL 16000
  kind 8BFM
  name "Suite Probe B"
  entry FilterPluginMain
