# A filter probe: its filter entry and the scripting event it answers.
resource PiPL 16000
  kind 8BFM
  name "Counter Probe A"
  entry FilterPluginMain
  event class "lmWk" id "KVpA" scope "com.lumakworks.test.CounterProbeA"
