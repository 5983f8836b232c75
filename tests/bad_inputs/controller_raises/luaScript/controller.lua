error("the controller broke on purpose")
