# The emulated host's selection probe: a selection module reached through its scripting event.
resource PiPL 16000
  kind 8BSM
  name "Selection Probe"
  entry SelectionPluginMain
  event class "lmWk" id "KVsl" scope "com.lumakworks.test.SelectionProbe"
