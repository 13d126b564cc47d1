// The pictures, the icon and the style sheet are compiled into the program from the .qrc files here.
