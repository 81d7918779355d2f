' The host page's SVG check for browsers that run VBScript: nothing to install, the browser
' shows SVG itself.
Function IsSVGViewerInstalled()
  IsSVGViewerInstalled = True
End Function
