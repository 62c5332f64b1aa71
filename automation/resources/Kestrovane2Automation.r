# The automation plug-in as the host's menu lists it, and the conduit's event, which it answers.
resource PiPL 16000
  kind 8LIZ
  name "Kestrovane 2..."
  entry AutoPluginMain
  event class "lmWk" id "KVa2" scope "com.lumakworks.Kestrovane2"
