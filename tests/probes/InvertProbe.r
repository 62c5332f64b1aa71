# The emulated host's pixel probe: filters that invert the document through the state advance,
# one that cancels, one that plays an event, and an automation entry that plays the inverting
# filter's event as the product's automation plug-in plays its filter.
resource PiPL 16000
  kind 8BFM
  name "Invert"
  entry FilterPluginMain
  event class "lmWk" id "KViv" scope "com.lumakworks.test.InvertProbe"
resource PiPL 16001
  kind 8BFM
  name "Invert By Continue"
  entry ContinueFilterMain
  event class "lmWk" id "KVic" scope "com.lumakworks.test.InvertProbe.Continue"
resource PiPL 16002
  kind 8BFM
  name "Cancel"
  entry CancelFilterMain
  event class "lmWk" id "KVix" scope "com.lumakworks.test.InvertProbe.Cancel"
resource PiPL 16003
  kind 8BFM
  name "Event Player"
  entry PlayerFilterMain
  event class "lmWk" id "KVip" scope "com.lumakworks.test.InvertProbe.Player"
resource PiPL 16004
  kind 8LIZ
  name "Invert Automation"
  entry AutoPluginMain
  event class "lmWk" id "KVia" scope "com.lumakworks.test.InvertProbe.Automation"
