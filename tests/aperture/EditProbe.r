# A filter answering the product filter's event for the edit plug-in's tests: it records what the
# run handed over and changes no pixel.
resource PiPL 16000
  kind 8BFM
  name "Edit Probe"
  entry FilterPluginMain
  event class "lmWk" id "KVf2" scope "com.lumakworks.Kestrovane2.Filter"
