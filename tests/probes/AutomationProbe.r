# An automation probe: its automation entry and the scripting event it answers.
resource PiPL 16000
  kind 8LIZ
  name "Automation Probe"
  entry AutoPluginMain
  event class "lmWk" id "KVpz" scope "com.lumakworks.test.AutomationProbe"
