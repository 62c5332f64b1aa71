# A stand-in of the product's filter: it answers the filter's event, as the automation plug-in
# plays it.
resource PiPL 16000
  kind 8BFM
  name "Kestrovane 2 Stand-in"
  entry FilterPluginMain
  event class "lmWk" id "KVf2" scope "com.lumakworks.Kestrovane2.Filter"
