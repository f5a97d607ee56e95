// The renderer library; its code is the window and GL renderer.
