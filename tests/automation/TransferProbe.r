# A player of the hidden transfer events: test functions only, no plug-in entry.
resource PiPL 16000
  kind 8BFM
  name "Transfer Probe"
