#pragma once
// Story buffers released at shutdown: the map's talk file and the dialogue
// buffers, the script buffers, the script's picture stores.
namespace velqara {
void ReleaseTalk();
void ReleaseScripts();
void ReleasePicture();
}  // namespace velqara
