# The hidden transfer plug-ins: reached only through their scripting events; the "**Hidden**"
# category keeps them out of every menu.
resource PiPL 16000
  kind 8BFM
  name "Kestrovane 2 Hidden Filter"
  property catg hex 0a 2a2a48696464656e2a2a
  entry FilterPluginMain
  event class "lmWk" id "KVhf" scope "com.lumakworks.Kestrovane2.hiddenfilter"
resource PiPL 16001
  kind 8BSM
  name "Kestrovane 2 Hidden Selection"
  property catg hex 0a 2a2a48696464656e2a2a
  entry SelectionPluginMain
  event class "lmWk" id "KVhs" scope "com.lumakworks.Kestrovane2.hiddenselection"
