# The filter as the host lists it, and the event under which its effect is recorded and played.
resource PiPL 16000
  kind 8BFM
  name "Kestrovane 2"
  entry FilterPluginMain
  event class "lmWk" id "KVf2" scope "com.lumakworks.Kestrovane2.Filter"
