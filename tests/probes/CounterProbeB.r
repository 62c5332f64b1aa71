# A filter probe: its filter entry and the scripting event it answers.
resource PiPL 16000
  kind 8BFM
  name "Counter Probe B"
  entry FilterPluginMain
  event class "lmWk" id "KVpB" scope "com.lumakworks.test.CounterProbeB"
