// Library functions of the page's program.
mergeInto(LibraryManager.library, {
  // The drawable's pixel ratio, capped (Module.scMaxPixelRatio) so that a phone's 3x screen does not cost
  // nine times the pixels of its CSS size, times the render scale the page keeps (web/shell.js). SDL asks for it when it opens the window, so the functions
  // SDL's audio needs to resume the page's audio context on the first touch come in with it.
  emscripten_get_device_pixel_ratio__deps: ['$autoResumeAudioContext', '$dynCall'],
  emscripten_get_device_pixel_ratio: function() {
    var r = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var cap = Module['scMaxPixelRatio'] || 1.5;
    return Math.min(r, cap) * (Module['scRenderScale'] || 1.0);
  },
});
