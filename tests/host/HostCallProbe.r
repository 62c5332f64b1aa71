# The plug-in host's call probe: a filter and an automation entry in one bundle, an entry without
# an entry function name, which the host drops, and one whose function the bundle lacks.
resource PiPL 16000
  kind 8BFM
  name "Host Call Filter"
  entry FilterPluginMain
  event class "lmWk" id "KVhf" scope "com.lumakworks.test.HostCallFilter"
resource PiPL 16001
  kind 8LIZ
  name "Host Call Automation"
  entry AutoPluginMain
  event class "lmWk" id "KVha" scope "com.lumakworks.test.HostCallAutomation"
resource PiPL 16002
  kind 8BFM
  name "No Entry Name"
resource PiPL 16003
  kind 8BFM
  name "Missing Function"
  entry NoSuchFunction
