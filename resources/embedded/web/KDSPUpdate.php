<?php
// Streams parameter changes to the web control pages as server-sent events; a controller
// without changes to report sends only the stream's opening comment.
header('Content-Type: text/event-stream');
header('Cache-Control: no-cache');
echo ": connected\n\n";
flush();
