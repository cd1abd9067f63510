"""Training of the plate reader's model: synthetic plates from Debian fonts plus annotated
folders, a small all-convolutional CTC network, export to ONNX checked against OpenCV's dnn."""
